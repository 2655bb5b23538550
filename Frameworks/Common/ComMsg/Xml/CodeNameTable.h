#pragma once

#include "Bases/Cs.h"

#include <map>
#include <string>

namespace Vesk {

// A process-wide table of protocol codes and the names they travel under in XML, filled once by the first lookup
// from a fixed list. Any thread: one recursive lock guards the table, its first fill included.
template <class Code> class CodeNameTable {
public:
    struct Pair {
        Code code;
        const char* name;
    };

    // Fills the table once from pairs.
    template <size_t N> void Init(const Pair (&pairs)[N]) {
        CsLocker lock(m_cs);
        if (m_initialised)
            return;
        for (const Pair& pair : pairs)
            SetCodeName(pair.code, pair.name);
        m_initialised = 1;
    }

    // Enters the pair in both directions, replacing earlier entries of the same code or name.
    void SetCodeName(Code code, const std::string& name) {
        CsLocker lock(m_cs);
        m_codeNames[code] = name;
        m_nameCodes[name] = code;
    }

    // True and the name of a code in the table; false and name untouched otherwise.
    template <size_t N> bool CodeToName(const Pair (&pairs)[N], Code code, std::string& name) {
        CsLocker lock(m_cs);
        Init(pairs);
        const auto found = m_codeNames.find(code);
        if (found == m_codeNames.end())
            return false;
        name = found->second;
        return true;
    }

    // True and the code of a name in the table (exact bytes); false and code untouched otherwise.
    template <size_t N> bool NameToCode(const Pair (&pairs)[N], const std::string& name, Code& code) {
        CsLocker lock(m_cs);
        Init(pairs);
        const auto found = m_nameCodes.find(name);
        if (found == m_nameCodes.end())
            return false;
        code = found->second;
        return true;
    }

private:
    Cs m_cs;
    std::map<Code, std::string> m_codeNames;
    std::map<std::string, Code> m_nameCodes;
    int m_initialised = 0;
};

} // namespace Vesk
