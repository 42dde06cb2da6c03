// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "store/FileSettings.h"
#include "store/PasswordNode.h"

namespace quillock {

// Overwrites memory that held a secret (a master password, a deciphered field, a read buffer)
// before it is freed or reused, in a way the compiler may not leave out.
void WipeBytes(void* data, std::size_t size) noexcept;
// Wipes a string's whole buffer, the bytes past its end included (an earlier, longer value may
// still lie there), and leaves it empty.
void WipeString(std::string& text) noexcept;

// Wipes every text of a record: any of them may hold a secret (notes and custom fields often do).
void WipeRecord(PasswordNode& record) noexcept;

// Wipes the master password and the hint of a file's settings.
void WipeSecrets(FileSettings& settings) noexcept;

// Keeps the process's memory out of core dumps and out of reach of other processes of the same
// user that are not its debugger: no core file is written and the process is not dumpable.
// Called once at start by every program that holds deciphered files. Returns false when either
// step failed (the program goes on: a failure here is no reason to refuse work).
bool DisableCoreDumps() noexcept;

}  // namespace quillock
