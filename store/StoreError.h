// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace quillock {

// The one error type of the store: what failed, and on which file.
class StoreError : public std::runtime_error {
  public:
    enum class Code {
        OpenFailed,       // the file could not be opened for reading
        EndOfFile,        // the file ends before a value is complete (truncated or damaged)
        WriteFailed,      // the file could not be created, written, synced or put in place
        NotAFile,         // the path names a directory, a device, a pipe or the like
        TooLarge,         // the file is larger than any input the store takes
        NotPasswordFile,  // the bytes end before a password file's header is complete
        AlreadyExists,    // a new file was to be made where a file exists already
        Locked,           // another program holds the file's lock and kept it too long
        Damaged,          // a sealed file whose bytes were cut short or changed
        NewerVersion,     // a sealed file of a newer version; the detail names the version
        Sealed,           // a sealed file read without a way to ask for its password
        InvalidEdit,      // an edit names records the file does not hold, or a change it refuses
        OutOfMemory,      // memory ran out; the detail says for what
        BadParameter,     // a value given to the store is out of its range
        TooLong,          // a text or a list is longer than the format can hold
        NotOpen,          // no file is open for the operation
        BadFormat,        // another program's export that cannot be read; the detail says where
    };

    StoreError(Code code, std::string path, const std::string& detail)
        : std::runtime_error(Describe(code, path, detail)),
          m_code(code),
          m_path(std::move(path)),
          m_detail(detail) {}

    Code code() const noexcept { return m_code; }
    const std::string& path() const noexcept { return m_path; }
    // What went wrong beyond the code, without the path ("a string at byte 5"); may be empty.
    const std::string& detail() const noexcept { return m_detail; }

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
            case Code::NotAFile:
                what = "not a regular file: \"";
                break;
            case Code::TooLarge:
                what = "the file is too large: \"";
                break;
            case Code::NotPasswordFile:
                return "\"" + path + "\" is not a Quillock password file, or it is damaged" +
                       (detail.empty() ? std::string() : " (" + detail + ")");
            case Code::AlreadyExists:
                what = "the file exists already: \"";
                break;
            case Code::Locked:
                what = "the file is in use: \"";
                break;
            case Code::Damaged:
                return "\"" + path + "\" was damaged or changed by someone else" +
                       (detail.empty() ? std::string() : " (" + detail + ")");
            case Code::NewerVersion:
                return "\"" + path + "\" needs a newer Quillock (" + detail + ")";
            case Code::Sealed:
                what = "the file is sealed and opens only with its master password: \"";
                break;
            case Code::InvalidEdit:
                return "the change cannot be made" + (detail.empty() ? std::string() : ": " + detail);
            case Code::OutOfMemory:
                return "there is not enough memory" +
                       (detail.empty() ? std::string() : " " + detail);
            case Code::BadParameter:
                return detail.empty() ? std::string("a value is out of range") : detail;
            case Code::TooLong:
                return "too long" + (detail.empty() ? std::string() : ": " + detail);
            case Code::NotOpen:
                return "no password file is open";
            case Code::BadFormat:
                return "\"" + path + "\" cannot be imported" +
                       (detail.empty() ? std::string() : ": " + detail);
        }
        what += path + "\"";
        if (!detail.empty())
            what += ": " + detail;
        return what;
    }

    Code m_code;
    std::string m_path;
    std::string m_detail;
};

}  // namespace quillock
