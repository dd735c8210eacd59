// Ray files (*.ray): the system view's initial rays as text, one ray a line, x, y, z, theta and
// phi each written "%G" and followed by a blank. Reading takes every line of exactly five
// blank-separated tokens whose first token begins with a digit, '.' or '-'; other lines are
// skipped. Files are read with any line end and written with LF, to a temporary name renamed into
// place.
#pragma once

#include <string>

namespace lumavert::fe {

class CRayList;

// The line of one ray: "%G %G %G %G %G " of x, y, z, theta and phi.
std::string FormatRayLine(double x, double y, double z, double theta, double phi);

// Writes the initial values of the rays (not their traced trees). False, after the message box
// "Can't open file " with the path, when the file cannot be written; an old file then stays.
bool StoreRays(const std::string& path, const CRayList& rays);

// Replaces the rays by those of the file. False, after the message box "Can't open file " with
// the path, when it cannot be read; the rays then stay as they were. A ray line with a value that
// is no finite number is skipped with a logged warning naming the file and the line.
bool LoadRays(const std::string& path, CRayList& rays);

}  // namespace lumavert::fe
