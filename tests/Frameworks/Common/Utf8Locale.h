#pragma once

#include <locale>

// Makes the process locale UTF-8 for a test, as the program's start-up does from the environment.
class Utf8Locale {
public:
    Utf8Locale() : m_previous(std::locale::global(std::locale("C.UTF-8"))) {}
    ~Utf8Locale() { std::locale::global(m_previous); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    std::locale m_previous;
};
