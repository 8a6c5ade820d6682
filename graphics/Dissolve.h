// graphics/Dissolve.h -- one dissolve pass over the stage's inner pixels, by the widest kernel the
// processor runs (AVX-512, AVX2, or the portable walk), each byte for byte the plain walk.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/MyCg.h"

namespace Dissolve {

enum class Kernel { portable, avx2, avx512 };

// Every kernel this processor and build can run, the portable one first.
const std::vector<Kernel>& AvailableKernels();
const char* KernelName(Kernel kernel);

// The kernel Step takes for two 600 x 400 surfaces: the widest available one, or the portable one
// when the page lies farther than 2^30 bytes from the screen (the AVX2 kernel reaches both through
// 32-bit offsets; the AVX-512 one needs no offsets, but one rule for both keeps the choice simple).
Kernel KernelFor(const MyCg::RowTable& screen, const MyCg::RowTable& page);

// One pass over rows 1 to 398 and columns 1 to 598 of the screen towards the page, in place, each
// pixel drawing r, dy and dx from the generator, which is left where the plain walk leaves it.
// Both row tables must hold 400 rows of 600 pixels; with others nothing changes.
void Step(MyCg::RowTable& screen, const MyCg::RowTable& page);
// The same pass by a given kernel of AvailableKernels(), whatever KernelFor would choose.
void StepWith(Kernel kernel, MyCg::RowTable& screen, const MyCg::RowTable& page);

}  // namespace Dissolve
