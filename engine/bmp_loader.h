#pragma once
// The BMP loader and the face pictures. Not built yet.
#include <cstdint>

struct BmpLoader {
    void load_faces() {}
};

extern BmpLoader bmp_loader;
