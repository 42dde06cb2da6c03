// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace quillock::cli {

// The exit statuses of quillock-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitWrongPassword = 2;
// `report` found something to report.
inline constexpr int kExitFindings = 3;
// `merge` kept versions of records that both files changed side by side.
inline constexpr int kExitConflicts = 3;
inline constexpr int kExitUsage = 64;   // sysexits' EX_USAGE
inline constexpr int kExitLocked = 75;  // sysexits' EX_TEMPFAIL: another writer holds the file

// A failure that ends the command: the message for standard error and the exit status.
class CliError : public std::runtime_error {
  public:
    CliError(int status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}

    static CliError Usage(const std::string& message) { return {kExitUsage, message}; }
    static CliError Failure(const std::string& message) { return {kExitFailure, message}; }

    int status() const noexcept { return m_status; }

  private:
    int m_status;
};

}  // namespace quillock::cli
