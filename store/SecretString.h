// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "store/Secrets.h"

namespace quillock {

// A string holding a secret (a typed password, a hint answer) that wipes its buffer when it is
// destroyed or given a new value. It can be moved but not copied, so the secret exists once; a
// move wipes what a short string leaves behind in the object it came from.
class SecretString {
  public:
    SecretString() = default;
    explicit SecretString(std::string text) noexcept : m_text(std::move(text)) {}
    SecretString(SecretString&& other) noexcept : m_text(std::move(other.m_text)) {
        WipeString(other.m_text);
    }
    SecretString& operator=(SecretString&& other) noexcept {
        if (this != &other) {
            WipeString(m_text);
            m_text = std::move(other.m_text);
            WipeString(other.m_text);
        }
        return *this;
    }
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;
    ~SecretString() { WipeString(m_text); }

    const std::string& str() const noexcept { return m_text; }
    // For filling in place; what is written stays under this object's care.
    std::string& mutableStr() noexcept { return m_text; }
    std::string_view view() const noexcept { return m_text; }
    bool empty() const noexcept { return m_text.empty(); }

    friend bool operator==(const SecretString& a, const SecretString& b) noexcept {
        return a.m_text == b.m_text;
    }

  private:
    std::string m_text;
};

}  // namespace quillock
