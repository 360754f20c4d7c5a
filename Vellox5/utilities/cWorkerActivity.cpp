/*
 * Keeps the process's one record of worker activity, setting busy cores against the processors
 * usable at its creation.
 */
#include "cWorkerActivity.h"

#include "modProcessors.h"

cWorkerActivity& cWorkerActivity::Process() {
    static cWorkerActivity Record;
    return Record;
}

cWorkerActivity::cWorkerActivity() : Processors(modProcessors::UsableCount()) {}

bool cWorkerActivity::ResultDueWithCoreToSpare() const {
    return InCall.load(std::memory_order_acquire) > 0 && FreeCores() > 0;
}
