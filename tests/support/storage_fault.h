// A failing disk for one test: while it lives, every file operation of the given kind (on a path
// ending with the given text, when one is given) throws the input/output error the system would
// report. Faults can be stacked; the latest is asked first.
#pragma once

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/storage.h"

class StorageFault {
  public:
    using Operation = platform::Storage::Operation;

    explicit StorageFault(Operation op, std::string pathEnd = {}, int errorCode = EIO)
        : op(op), pathEnd(std::move(pathEnd)), errorCode(errorCode) {
        previous = platform::Storage::SetFaultHook([this](Operation o, const std::string& path) {
            if (o == this->op && Matches(path)) {
                ++hits;
                throw platform::Storage::Failure(o, path,
                                                 std::error_code(this->errorCode, std::generic_category()));
            }
            if (previous) previous(o, path);
        });
    }
    ~StorageFault() { platform::Storage::SetFaultHook(std::move(previous)); }
    StorageFault(const StorageFault&) = delete;
    StorageFault& operator=(const StorageFault&) = delete;

    // How many operations failed so far.
    int Hits() const { return hits; }

  private:
    bool Matches(const std::string& path) const {
        return path.size() >= pathEnd.size() &&
               path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
    }

    Operation op;
    std::string pathEnd;
    int errorCode;
    int hits = 0;
    platform::Storage::FaultHook previous;
};
