/*
 * Turns an authored value that cannot be used into one error line in the log.
 */
#include "platform/authoring.h"

#include <sstream>

#include "platform/log.h"

namespace platform {

std::string AuthoredValueText(double value) {
    std::ostringstream text;
    // Default stream formatting keeps six significant digits and drops trailing zeros, so 15.0
    // reads 15.
    text << value;
    return text.str();
}

void ReportAuthoringError(const Component& component, std::string_view field, std::string_view value,
                          std::string_view need, std::string_view remedy) {
    std::string line = "Authoring error on \"";
    line.append(component.gameObject().name).append("\": ").append(field).append(" is ").append(value);
    line.append(", but ").append(need).append("; ").append(remedy).append(".");
    Log::Error(line);
}

}  // namespace platform
