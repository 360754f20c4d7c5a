#pragma once
// Forward declarations of the kit's interface, for headers that only pass these types along.

class Variant;
class cDispatch;

class cConstructor;
class cThreadHost;
class cWorkerHandle;
class cKeyedList;
class cTickTimer;
class cTextBuilder;

class cGraphics;
class cFormSet;
class cKitForm;
class cFormRoot;
class cDisplayList;
class cDisplay;
class cWidget;
class cWidgetCore;
class cChildList;
class cDrawContext;
class cImageStore;
class cPixelSurface;
struct cPixelView;
class cSurfacePattern;
class cPatternMatrix;
