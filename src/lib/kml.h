// KML records: the placemark geometry that a KML import hands to the page
// (`GeoMessage`, `Geo`), the parts of a KML document that are read, and the
// steps that turn one into the other. Pure functions; thread-safe.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace Lib {

struct Geo {
  std::string name;
  std::string CoordString;
  std::string Color;
  std::string Fill;
};

struct GeoMessage {
  std::vector<Geo> Points;
  std::vector<Geo> LineStrings;
  std::vector<Geo> LinearRings;
};

// Empty lists cross as null: the page tests them that way.
void to_json(nlohmann::json& j, const Geo& g);
void to_json(nlohmann::json& j, const GeoMessage& m);

struct KmlColour {
  std::string color;
  std::string fill;
};

struct KmlStyle {
  std::string id;
  KmlColour LineStyle;
  KmlColour PolyStyle;
  KmlColour PointStyle;
};

struct Placemark {
  std::string name;
  KmlStyle Style;  // inline
  std::string styleUrl;
  std::string Point;       // coordinates
  std::string Polygon;     // outer boundary coordinates
  std::string LineString;  // coordinates
};

struct KmlDocument {
  std::vector<KmlStyle> styles;              // shared styles
  std::vector<Placemark> folder_placemarks;  // of the Folders directly in the Document
  std::vector<Placemark> placemarks;         // directly in the Document
};

// Removes tabs and carriage returns, turns line feeds into spaces, trims.
std::string KMLReplaceString(std::string_view text);

// Colour and fill from the shared style the placemark's styleUrl names,
// then from its inline style. No matching shared style: nothing at all.
void SetGeoStyle(Geo& geo, const Placemark& placemark, const std::vector<KmlStyle>& styles);

// Reads a KML document; the error is the XML reader's message.
Result<KmlDocument> ParseKml(std::string_view bytes);

// The geometry of a KML file's bytes: the Folder placemarks, or when they
// give none the Document's own; a file with no geometry at all is NotFound.
Result<GeoMessage> ReadKml(std::string_view bytes);

}  // namespace Lib
