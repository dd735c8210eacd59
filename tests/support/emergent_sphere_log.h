// Reading back what TRAY logs: the fitted centre of curvature and the energy flux.
#pragma once

#include <array>
#include <cmath>
#include <sstream>
#include <string>

namespace lumavert::testing {

// (Xc, Yc, Zc) of the last "The emergent beam is ..." block; NaN when there is none.
inline std::array<double, 3> LoggedSphereCentre(const std::string& log) {
  const std::size_t at = log.rfind("the point (Xc,Yc,Zc)=");
  if (at == std::string::npos) return {NAN, NAN, NAN};
  const std::size_t open = log.find('(', log.find('\n', at));
  const std::size_t close = log.find(')', open);
  std::string inside = log.substr(open + 1, close - open - 1);
  for (char& ch : inside) {
    if (ch == ',') ch = ' ';
  }
  std::istringstream in(inside);
  std::array<double, 3> centre{NAN, NAN, NAN};
  in >> centre[0] >> centre[1] >> centre[2];
  return centre;
}

inline double LoggedFlux(const std::string& log) {
  const std::string key = "(Total energy flux = ";
  const std::size_t at = log.rfind(key);
  return at == std::string::npos ? NAN : std::stod(log.substr(at + key.size(), 10));
}

}  // namespace lumavert::testing
