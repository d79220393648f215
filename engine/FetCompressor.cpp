#include "engine/FetCompressor.h"

void FetCompressor::prepare(double, int) {}
