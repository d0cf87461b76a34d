// A strict XML reader that builds a small element tree. It reads UTF-8 only
// (a document declaring another encoding is refused), refuses entity
// declarations (no entity expansion, so no "billion laughs") and never
// loads external entities. Element and attribute names are local names:
// namespaces play no part. Thread-safe: no shared state.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.h"

namespace Lib {

struct XmlElement {
  std::string name;  // local name
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // the element's own character data, child elements' text excluded
  std::vector<XmlElement> children;

  // The last child named `name`, or null.
  const XmlElement* Last(std::string_view name) const;
  // The last child's text, or empty.
  std::string TextOf(std::string_view name) const;
  // Every child named `name`, in document order.
  std::vector<const XmlElement*> All(std::string_view name) const;
  std::string Attribute(std::string_view name) const;
};

// The document's root element, or the reader's message ("xml: line N: ...").
Result<XmlElement> ParseXml(std::string_view bytes);

}  // namespace Lib
