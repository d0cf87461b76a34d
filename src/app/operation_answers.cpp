/*
 * Turns an operation's outcome into the page's answer according to its shape. The three record
 * shapes share one path and differ only in the member's name and whether "Error:" is prefixed. A
 * success leaves that member empty, and every other shape leaves a successful value unchanged.
 */
#include "app/operation_answers.h"

namespace app {

namespace {

bool IsRecord(AnswerShape shape) {
  return shape == AnswerShape::ErrorRecord || shape == AnswerShape::PrefixedErrorRecord ||
         shape == AnswerShape::LowercaseErrorRecord;
}

const char* ErrorMember(AnswerShape shape) { return shape == AnswerShape::LowercaseErrorRecord ? "error" : "Error"; }

}  // namespace

std::string ErrorText(std::string_view reason) { return "Error:" + std::string(reason); }

nlohmann::json SuccessAnswer(AnswerShape shape, nlohmann::json value) {
  if (IsRecord(shape)) {
    // A null value, such as a Status's success, becomes {} so the error member can be set on it.
    if (value.is_null()) value = nlohmann::json::object();
    value[ErrorMember(shape)] = "";
  }
  return value;
}

nlohmann::json FailureAnswer(AnswerShape shape, const Lib::Error& error, nlohmann::json empty_record) {
  switch (shape) {
    case AnswerShape::ErrorText:
      return ErrorText(error.text);
    case AnswerShape::BareText:
      return error.text;
    case AnswerShape::ShoutedText:
      return "ERROR " + error.text;
    case AnswerShape::ErrorList:
      return nlohmann::json::array({ErrorText(error.text)});
    case AnswerShape::ErrorRecord:
    case AnswerShape::LowercaseErrorRecord:
    case AnswerShape::PrefixedErrorRecord:
      break;
  }
  // A missing or non-object record becomes {}; for example, PrefixedErrorRecord with reason "x"
  // answers {"Error":"Error:x"}.
  if (!empty_record.is_object()) empty_record = nlohmann::json::object();
  empty_record[ErrorMember(shape)] = shape == AnswerShape::PrefixedErrorRecord ? ErrorText(error.text) : error.text;
  return empty_record;
}

}  // namespace app
