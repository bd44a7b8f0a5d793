/*
 * Finishes the punctuation of an error message, judging by its last byte.
 */
#include "app/ErrorReport.h"

namespace App {

std::string ErrorReportText(std::string message) {
  // Compared unsigned, so that \xE5 (229) ranks above "." (46).
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    message += '.';
  }
  return message;
}

}  // namespace App
