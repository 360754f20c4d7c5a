/*
 * Creates the kit's text builder, handed out as a shared cTextBuilder.
 */
#include "cKitTextBuilder.h"

#include "KitServices.h"

std::shared_ptr<cTextBuilder> Vellox5::NewTextBuilder() {
    return std::make_shared<cKitTextBuilder>();
}
