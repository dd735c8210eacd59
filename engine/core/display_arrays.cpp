/*
 * Sizes the five display buffers, either afresh or by growing them around what they hold. Both
 * entry points compute the row buffer's bytes in 64 bits and test them before allocating, then
 * stop at the first failure. One reports failure to its caller; the other shows a message and ends
 * the session.
 */
#include "engine/core/display_arrays.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"

namespace lumavert {
namespace {

constexpr long long kRowBufferBytesPerPoint = 14;  // one value of a data file's row

template <typename T>
bool Widened(Array2D<T>& array, int extent) {
  if (array.rows() >= extent && array.cols() >= extent) return true;
  Array2D<T> wider;
  // The larger block is obtained before the old one is touched, so a failure leaves `array` as it
  // was.
  if (!wider.Allocate(extent, extent)) return false;
  const int rows = std::min(array.rows(), extent);
  for (int k = 1; k <= std::min(array.cols(), extent); ++k) {
    std::copy_n(array.column(k), rows, wider.column(k));
  }
  array = std::move(wider);
  return true;
}

}  // namespace

bool AllocateDisplayArrays(EngineArrays& arrays, int extent) {
  // The 64-bit product cannot wrap before the test: an extent of 9999 gives 139986 bytes.
  const long long rowBytes = kRowBufferBytesPerPoint * extent;
  return rowBytes <= INT32_MAX && arrays.TEMP.Allocate(extent, extent) &&
         arrays.TEMPY.Allocate(extent, extent) && arrays.TEMPZ.Allocate(extent, extent) &&
         arrays.IMGBUF.Allocate(extent, extent) &&
         arrays.ROWBUF.Allocate(static_cast<int>(rowBytes));
}

void WidenDisplayArrays(EngineContext& context, int extent) {
  EngineArrays& a = context.arrays;
  const long long rowBytes = kRowBufferBytesPerPoint * extent;
  const bool ok = rowBytes <= INT32_MAX && Widened(a.TEMP, extent) && Widened(a.TEMPY, extent) &&
                  Widened(a.TEMPZ, extent) && Widened(a.IMGBUF, extent) &&
                  (a.ROWBUF.size() >= rowBytes || a.ROWBUF.Allocate(static_cast<int>(rowBytes)));
  if (ok) return;
  ShowMessage(context, 15);
  EndSession(context, kExitFatalInput);
}

}  // namespace lumavert
