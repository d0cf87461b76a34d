// A KML file's bytes, as a map component hands them over: read into
// placemark geometry and serialised for the page, whatever they hold.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "lib/kml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto message = Lib::ReadKml(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!message) return 0;
  (void)nlohmann::json(*message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
