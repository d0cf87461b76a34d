#include "lib/kml.h"

#include "lib/xml_reader.h"

namespace Lib {

namespace {

constexpr const char* kNoData = "没有解析到数据，请确保KML内容结构符合标准。";

nlohmann::json ListOrNull(const std::vector<Geo>& list) {
  if (list.empty()) return nullptr;
  return list;
}

KmlColour ReadColour(const XmlElement* element) {
  if (!element) return {};
  return {element->TextOf("color"), element->TextOf("fill")};
}

KmlStyle ReadStyle(const XmlElement* element) {
  if (!element) return {};
  return {element->Attribute("id"), ReadColour(element->Last("LineStyle")), ReadColour(element->Last("PolyStyle")),
          ReadColour(element->Last("PointStyle"))};
}

// The text at the end of a chain of last children, or empty where a link is missing.
std::string TextAt(const XmlElement& from, std::initializer_list<std::string_view> chain) {
  const XmlElement* at = &from;
  for (auto name : chain) {
    at = at->Last(name);
    if (!at) return {};
  }
  return at->text;
}

Placemark ReadPlacemark(const XmlElement& element) {
  Placemark p;
  p.name = element.TextOf("name");
  p.Style = ReadStyle(element.Last("Style"));
  p.styleUrl = element.TextOf("styleUrl");
  p.Point = TextAt(element, {"Point", "coordinates"});
  p.Polygon = TextAt(element, {"Polygon", "outerBoundaryIs", "LinearRing", "coordinates"});
  p.LineString = TextAt(element, {"LineString", "coordinates"});
  return p;
}

void ReadPlacemarks(const XmlElement& parent, std::vector<Placemark>& into) {
  for (const XmlElement* element : parent.All("Placemark")) into.push_back(ReadPlacemark(*element));
}

void ApplyColours(Geo& geo, const KmlStyle& style) {
  auto set = [](std::string& field, const std::string& value) {
    if (!value.empty()) field = KMLReplaceString(value);
  };
  set(geo.Color, style.LineStyle.color);
  set(geo.Fill, style.LineStyle.fill);
  set(geo.Fill, style.PolyStyle.color);
  set(geo.Fill, style.PolyStyle.fill);
  set(geo.Color, style.PointStyle.color);
  set(geo.Fill, style.PointStyle.fill);
}

void Collect(GeoMessage& out, const std::vector<Placemark>& placemarks, const std::vector<KmlStyle>& styles) {
  for (const Placemark& p : placemarks) {
    // One entry per placemark: its geometries share its name and style.
    Geo entry;
    entry.name = KMLReplaceString(p.name);
    auto add = [&](const std::string& coordinates, std::vector<Geo>& list) {
      std::string cleaned = KMLReplaceString(coordinates);
      if (cleaned.empty()) return;
      entry.CoordString = std::move(cleaned);
      if (!p.styleUrl.empty()) SetGeoStyle(entry, p, styles);
      list.push_back(entry);
    };
    add(p.Point, out.Points);
    add(p.Polygon, out.LinearRings);
    add(p.LineString, out.LineStrings);
  }
}

bool NoGeometry(const GeoMessage& m) { return m.Points.empty() && m.LineStrings.empty() && m.LinearRings.empty(); }

}  // namespace

void to_json(nlohmann::json& j, const Geo& g) {
  j = nlohmann::json{{"name", g.name}, {"CoordString", g.CoordString}, {"Color", g.Color}, {"Fill", g.Fill}};
}

void to_json(nlohmann::json& j, const GeoMessage& m) {
  j = nlohmann::json::object();
  j["Points"] = ListOrNull(m.Points);
  j["LineStrings"] = ListOrNull(m.LineStrings);
  j["LinearRings"] = ListOrNull(m.LinearRings);
}

std::string KMLReplaceString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t' || c == '\r') continue;
    out += c == '\n' ? ' ' : c;
  }
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  auto first = out.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  auto last = out.find_last_not_of(kSpace);
  return out.substr(first, last - first + 1);
}

void SetGeoStyle(Geo& geo, const Placemark& placemark, const std::vector<KmlStyle>& styles) {
  std::string key = placemark.styleUrl;
  if (auto hash = key.find('#'); hash != std::string::npos) key.erase(hash, 1);
  key = KMLReplaceString(key);
  for (const KmlStyle& style : styles) {
    if (style.id != key) continue;
    ApplyColours(geo, style);
    ApplyColours(geo, placemark.Style);  // inline values win
    return;
  }
}

Result<KmlDocument> ParseKml(std::string_view bytes) {
  auto root = ParseXml(bytes);
  if (!root) return std::unexpected(root.error());
  if (root->name != "kml") return Fail("xml: expected element <kml> but have <" + root->name + ">");
  KmlDocument doc;
  const XmlElement* document = root->Last("Document");
  if (!document) return doc;
  for (const XmlElement* style : document->All("Style")) doc.styles.push_back(ReadStyle(style));
  for (const XmlElement* folder : document->All("Folder")) ReadPlacemarks(*folder, doc.folder_placemarks);
  ReadPlacemarks(*document, doc.placemarks);
  return doc;
}

Result<GeoMessage> ReadKml(std::string_view bytes) {
  auto doc = ParseKml(bytes);
  if (!doc) return std::unexpected(doc.error());
  GeoMessage out;
  Collect(out, doc->folder_placemarks, doc->styles);
  if (NoGeometry(out)) Collect(out, doc->placemarks, doc->styles);
  if (NoGeometry(out)) return NotFound(kNoData);
  return out;
}

}  // namespace Lib
