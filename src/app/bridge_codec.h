// Typed decoding of bridge arguments from JSON. Each argument type names
// itself for the page's wrappers and error texts, and decoding never guesses:
// a number is not a text, a real is not an integer.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace app {

// "Any number of values": an operation whose one parameter has this type
// takes every argument of the call.
using AnyValues = std::vector<nlohmann::json>;

template <class T>
struct ArgCodec;

template <>
struct ArgCodec<std::string> {
  static constexpr const char* kTypeName = "text";
  static std::optional<std::string> Decode(const nlohmann::json& j) {
    if (!j.is_string()) return std::nullopt;
    return j.get<std::string>();
  }
};

template <>
struct ArgCodec<bool> {
  static constexpr const char* kTypeName = "flag";
  static std::optional<bool> Decode(const nlohmann::json& j) {
    if (!j.is_boolean()) return std::nullopt;
    return j.get<bool>();
  }
};

template <>
struct ArgCodec<double> {
  static constexpr const char* kTypeName = "real";
  static std::optional<double> Decode(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    return j.get<double>();
  }
};

template <>
struct ArgCodec<int64_t> {
  static constexpr const char* kTypeName = "integer";
  static std::optional<int64_t> Decode(const nlohmann::json& j) {
    if (j.is_number_integer()) return j.get<int64_t>();
    // JavaScript has one number type: 3.0 arrives as a float.
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15) return static_cast<int64_t>(d);
    }
    return std::nullopt;
  }
};

template <>
struct ArgCodec<std::vector<std::string>> {
  static constexpr const char* kTypeName = "list of texts";
  static std::optional<std::vector<std::string>> Decode(const nlohmann::json& j) {
    if (j.is_null()) return std::vector<std::string>{};  // a nil slice crosses as null
    if (!j.is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(j.size());
    for (const auto& item : j) {
      if (!item.is_string()) return std::nullopt;
      out.push_back(item.get<std::string>());
    }
    return out;
  }
};

template <>
struct ArgCodec<std::map<std::string, std::string>> {
  static constexpr const char* kTypeName = "map from text to text";
  static std::optional<std::map<std::string, std::string>> Decode(const nlohmann::json& j) {
    if (j.is_null()) return std::map<std::string, std::string>{};
    if (!j.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : j.items()) {
      if (!v.is_string()) return std::nullopt;
      out.emplace(k, v.get<std::string>());
    }
    return out;
  }
};

template <class T>
using ArgOf = std::remove_cvref_t<T>;

}  // namespace app
