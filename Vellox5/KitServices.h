#pragma once
// How the parts of the kit reach each other's objects: each part offers its objects through these
// factories, so no part includes another's implementation headers.

#include "Kit.h"

#include <cstdint>
#include <memory>

class cMessageLoop;

namespace Vellox5 {

// utilities/
std::shared_ptr<cKeyedList> NewKeyedList(bool OneBased);
std::shared_ptr<cTickTimer> NewTickTimer(const std::shared_ptr<cMessageLoop>& Loop, std::int32_t IntervalMs,
                                         bool Enabled, const Variant& Tag);
std::shared_ptr<cTextBuilder> NewTextBuilder();

// threads/
std::shared_ptr<cThreadHost> NewThreadHost(const std::shared_ptr<cMessageLoop>& Loop);

// graphics/
std::shared_ptr<cImageStore> NewImageStore();
std::shared_ptr<cPixelSurface> NewPixelSurface(std::int32_t Width, std::int32_t Height);
std::shared_ptr<cSurfacePattern> NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface);
std::shared_ptr<cPatternMatrix> NewPatternMatrix();

// widgets/
std::shared_ptr<cWidgetCore> NewWidgetCore();

// backend/
std::shared_ptr<cFormSet> NewFormSet(const std::shared_ptr<cMessageLoop>& Loop,
                                     const std::shared_ptr<cImageStore>& Images);
std::shared_ptr<cDisplayList> NewDisplayList();

} // namespace Vellox5
