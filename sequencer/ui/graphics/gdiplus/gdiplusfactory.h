// The "GDI+" back end's factory: `Graphics::GdiPlusFactory`, drawing through the GDI+-shaped
// stand-in of the platform layer. Main thread only.
#pragma once

namespace Graphics {

class IFactory;

// A new GDI+ factory with the one reference of its creation; null when GDI+ does not start.
IFactory* createGdiPlusFactory();

} // namespace Graphics
