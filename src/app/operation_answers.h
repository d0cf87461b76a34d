// How an operation's result becomes the answer the page reads. Operations
// return a Lib::Result (or Lib::Status); the catalogue hands it here with
// the shape the page expects of that operation's failures, and this is the
// only place those failures are written out.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/result.h"

namespace app {

// The editor or display store (or the key set) is missing: a start-up
// step failed.
inline constexpr const char* kNoStore = "数据库未初始化";

// Where a failure's reason goes in the answer. A success answers the
// value itself (a Status: ""), with a record's error member empty.
enum class AnswerShape {
  ErrorText,             // "Error:" and the reason
  BareText,              // the reason alone
  ShoutedText,           // "ERROR " and the reason
  ErrorRecord,           // the empty record, its "Error" member the reason
  PrefixedErrorRecord,   // the empty record, its "Error" member "Error:" and the reason
  LowercaseErrorRecord,  // the empty record, its "error" member the reason
  ErrorList,             // a list of one text: "Error:" and the reason
};

// "Error:" and `reason`: how a text (an answer or an HTTP body the page
// fetches) says that it is a failure.
std::string ErrorText(std::string_view reason);

nlohmann::json SuccessAnswer(AnswerShape shape, nlohmann::json value);
// `empty_record` is what a record shape answers apart from its error member.
nlohmann::json FailureAnswer(AnswerShape shape, const Lib::Error& error, nlohmann::json empty_record = nullptr);

template <class T>
nlohmann::json OperationAnswer(AnswerShape shape, const Lib::Result<T>& result) {
  if constexpr (std::is_void_v<T>) {
    if (result) return SuccessAnswer(shape, "");
    return FailureAnswer(shape, result.error());
  } else {
    if (result) return SuccessAnswer(shape, nlohmann::json(*result));
    return FailureAnswer(shape, result.error(), nlohmann::json(T{}));
  }
}

}  // namespace app
