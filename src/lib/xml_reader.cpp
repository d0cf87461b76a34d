#include "lib/xml_reader.h"

#include <expat.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace Lib {

namespace {

constexpr char kNamespaceSeparator = '\x01';
// Far deeper than any real document; keeps the tree's own teardown shallow.
constexpr std::size_t kMaxDepth = 1000;

std::string LocalName(const XML_Char* name) {
  std::string_view full(name);
  auto sep = full.rfind(kNamespaceSeparator);
  return std::string(sep == std::string_view::npos ? full : full.substr(sep + 1));
}

struct Builder {
  XML_Parser parser = nullptr;
  std::optional<XmlElement> root;
  std::vector<XmlElement*> open;
  std::string refusal;  // why the reader stopped the parser itself

  void Refuse(std::string why) {
    if (refusal.empty())
      refusal = "xml: line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
  auto* b = static_cast<Builder*>(data);
  if (b->open.size() >= kMaxDepth) return b->Refuse("elements nested too deeply");
  XmlElement element;
  element.name = LocalName(name);
  for (const XML_Char** a = attrs; *a; a += 2) element.attributes.emplace_back(LocalName(a[0]), a[1]);
  XmlElement* placed;
  if (b->open.empty()) {
    b->root = std::move(element);
    placed = &*b->root;
  } else {
    // Only the innermost open element gains children, so the pointers to
    // its ancestors stay valid.
    b->open.back()->children.push_back(std::move(element));
    placed = &b->open.back()->children.back();
  }
  b->open.push_back(placed);
}

void OnEnd(void* data, const XML_Char*) {
  auto* b = static_cast<Builder*>(data);
  if (!b->open.empty()) b->open.pop_back();
}

void OnText(void* data, const XML_Char* text, int len) {
  auto* b = static_cast<Builder*>(data);
  if (!b->open.empty()) b->open.back()->text.append(text, static_cast<std::size_t>(len));
}

void OnXmlDecl(void* data, const XML_Char*, const XML_Char* encoding, int) {
  if (encoding && strcasecmp(encoding, "UTF-8") != 0)
    static_cast<Builder*>(data)->Refuse(std::string("encoding \"") + encoding + "\" is not supported, only UTF-8");
}

void OnEntityDecl(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                  const XML_Char*, const XML_Char*) {
  static_cast<Builder*>(data)->Refuse(std::string("entity declaration \"") + name + "\" is not allowed");
}

struct ParserFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

const XmlElement* XmlElement::Last(std::string_view want) const {
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (it->name == want) return &*it;
  return nullptr;
}

std::string XmlElement::TextOf(std::string_view want) const {
  const XmlElement* child = Last(want);
  return child ? child->text : std::string();
}

std::vector<const XmlElement*> XmlElement::All(std::string_view want) const {
  std::vector<const XmlElement*> out;
  for (const auto& child : children)
    if (child.name == want) out.push_back(&child);
  return out;
}

std::string XmlElement::Attribute(std::string_view want) const {
  for (const auto& [name, value] : attributes)
    if (name == want) return value;
  return {};
}

Result<XmlElement> ParseXml(std::string_view bytes) {
  // Naming UTF-8 here makes expat decode nothing else, whatever the bytes claim.
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS("UTF-8", kNamespaceSeparator));
  if (!parser) return Fail("xml: out of memory");
  Builder builder;
  builder.parser = parser.get();
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  XML_SetXmlDeclHandler(parser.get(), OnXmlDecl);
  XML_SetEntityDeclHandler(parser.get(), OnEntityDecl);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  constexpr std::size_t kChunk = 1 << 20;
  std::size_t at = 0;
  do {
    std::size_t n = std::min(kChunk, bytes.size() - at);
    bool last = at + n == bytes.size();
    if (XML_Parse(parser.get(), bytes.data() + at, static_cast<int>(n), last) != XML_STATUS_OK) {
      if (!builder.refusal.empty()) return Fail(builder.refusal);
      return Fail("xml: line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                  XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    at += n;
  } while (at < bytes.size());
  if (!builder.root) return Fail("xml: no root element");
  return std::move(*builder.root);
}

}  // namespace Lib
