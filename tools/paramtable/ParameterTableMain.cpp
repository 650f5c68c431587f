// Prints the parameter table as a JavaScript module, so the page reads the same defaults, ranges
// and choice names as the host and the engine. Plain C++ with nothing but the table: the page's
// build compiles and runs it.
//
//     velmor-parameter-table > parameters.js

#include "params/Parameters.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace
{
// The shortest text that reads back as the same float: 0.707f prints as 0.707.
std::string number (float v)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), v).ptr;
    return std::string (text, end);
}

std::string quoted (const char* s)
{
    std::string out = "\"";
    for (; *s != 0; ++s)
    {
        if (*s == '"' || *s == '\\')
            out += '\\';
        out += *s;
    }
    return out + "\"";
}

const char* kindName (velmor::params::Kind kind)
{
    switch (kind)
    {
        case velmor::params::Kind::real: return "real";
        case velmor::params::Kind::choice: return "choice";
        case velmor::params::Kind::toggle: return "toggle";
    }
    return "real";
}
} // namespace

int main()
{
    using namespace velmor::params;
    std::string out = "// Made by the page's build from params/Parameters.h; do not edit.\n"
                      "export const PARAMETERS = Object.freeze([\n";
    for (const auto& row : table)
    {
        out += "  Object.freeze({ id: " + quoted (row.id) + ", name: " + quoted (row.name) + ", kind: " + quoted (kindName (row.kind));
        out += ", min: " + number (plainMinimum (row)) + ", max: " + number (plainMaximum (row));
        out += ", step: " + number (row.step) + ", skew: " + number (row.skew);
        out += ", default: " + number (row.defaultValue);
        out += ", choices: Object.freeze([";
        for (int i = 0; i < numChoices (row) && row.kind == Kind::choice; ++i)
            out += (i > 0 ? ", " : "") + quoted (row.choices[(size_t) i]);
        out += "]) }),\n";
    }
    out += "]);\n";
    std::fputs (out.c_str(), stdout);
    return std::ferror (stdout) ? 1 : 0;
}
