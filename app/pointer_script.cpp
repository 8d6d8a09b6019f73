#include "pointer_script.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/input.h"

namespace scripted {

std::optional<std::vector<PointerStep>> ParsePointerScript(const std::string& text, std::string& error) {
    std::vector<PointerStep> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        PointerStep step;
        std::string second;
        if (!(in >> step.time)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank line
            error = "line " + std::to_string(number) + ": expected a time in seconds";
            return std::nullopt;
        }
        if (!(in >> second)) {
            error = "line " + std::to_string(number) + ": expected \"X Y\" or \"up\"";
            return std::nullopt;
        }
        if (second == "up") {
            step.held = false;
        } else {
            try {
                step.x = std::stof(second);
            } catch (...) {
                error = "line " + std::to_string(number) + ": bad x \"" + second + "\"";
                return std::nullopt;
            }
            if (!(in >> step.y)) {
                error = "line " + std::to_string(number) + ": expected a y after x";
                return std::nullopt;
            }
        }
        if (step.time < 0 || (!steps.empty() && step.time < steps.back().time)) {
            error = "line " + std::to_string(number) + ": times must not go back";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

std::optional<std::vector<PointerStep>> ReadPointerScript(const std::string& path, std::string& error) {
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure)) {
        error = "the pointer script " + path +
                (std::filesystem::is_directory(path, failure) ? " is a folder, not a file"
                                                              : " is not a file that can be read");
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string content;
    if (file) content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
        error = "the pointer script " + path + " could not be read";
        return std::nullopt;
    }
    std::string parseError;
    auto steps = ParsePointerScript(content, parseError);
    if (!steps) {
        error = "the pointer script " + path + ", " + parseError;
        return std::nullopt;
    }
    if (steps->empty()) {
        error = "the pointer script " + path + " has no steps (lines \"SECONDS X Y\" or \"SECONDS up\")";
        return std::nullopt;
    }
    return steps;
}

void PointerPlayer::Advance(double now) {
    while (next < steps.size() && steps[next].time <= now) {
        const PointerStep& s = steps[next++];
        platform::Input::SetPrimary(s.held,
                                    {s.x * platform::Screen::Width(), s.y * platform::Screen::Height()});
    }
}

}  // namespace scripted
