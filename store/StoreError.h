#pragma once

#include <stdexcept>
#include <string>

namespace quillock {

// The one error type of the store: what failed, and on which file.
class StoreError : public std::runtime_error {
  public:
    enum class Code {
        OpenFailed,   // the file could not be opened for reading
        EndOfFile,    // the file ends before a value is complete (truncated or damaged)
        WriteFailed,  // the file could not be created, written, synced or put in place
    };

    StoreError(Code code, std::string path, const std::string& detail)
        : std::runtime_error(Describe(code, path, detail)), m_code(code), m_path(std::move(path)) {}

    Code code() const noexcept { return m_code; }
    const std::string& path() const noexcept { return m_path; }

  private:
    static std::string Describe(Code code, const std::string& path, const std::string& detail) {
        std::string what;
        switch (code) {
            case Code::OpenFailed:
                what = "cannot open \"";
                break;
            case Code::EndOfFile:
                what = "the file ends too early: \"";
                break;
            case Code::WriteFailed:
                what = "cannot write \"";
                break;
        }
        what += path + "\"";
        if (!detail.empty())
            what += ": " + detail;
        return what;
    }

    Code m_code;
    std::string m_path;
};

}  // namespace quillock
