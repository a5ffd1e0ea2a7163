#pragma once
// Every key of the settings store, with its value type. Readers pass their own defaults:
// the same key can have different defaults in different places.
#include <array>
#include <string_view>

namespace vistrel::keys {

enum class Type { Text, Integer, Boolean };

struct Key {
    const char* name;
    Type type;
};

inline constexpr char kSection[] = "VSTL6";

inline constexpr char tempdir[] = "tempdir";
inline constexpr char last[] = "last";
inline constexpr char q[] = "q";
inline constexpr char progressive[] = "progressive";
inline constexpr char clasic[] = "clasic";
inline constexpr char fs[] = "fs";
inline constexpr char previewing[] = "previewing";
inline constexpr char aspect[] = "aspect";
inline constexpr char aspectt[] = "aspectt";
inline constexpr char lang[] = "lang";
inline constexpr char sendto[] = "sendto";
inline constexpr char prompt[] = "prompt";
inline constexpr char cptext[] = "cptext";
inline constexpr char fname[] = "fname";
inline constexpr char fsize[] = "fsize";
inline constexpr char fcolor[] = "fcolor";
inline constexpr char autocolor[] = "autocolor";
inline constexpr char cpos[] = "cpos";
inline constexpr char qM[] = "qM";
inline constexpr char resizeactive[] = "resizeactive";
inline constexpr char ratio[] = "ratio";
inline constexpr char dx[] = "dx";
inline constexpr char dy[] = "dy";
inline constexpr char cpr[] = "cpr";
inline constexpr char openexport[] = "openexport";
inline constexpr char outputdir[] = "outputdir";

inline constexpr std::array<Key, 26> kAll{{
    {tempdir, Type::Text},         {last, Type::Text},         {q, Type::Integer},
    {progressive, Type::Boolean},  {clasic, Type::Boolean},    {fs, Type::Boolean},
    {previewing, Type::Boolean},   {aspect, Type::Boolean},    {aspectt, Type::Boolean},
    {lang, Type::Text},            {sendto, Type::Boolean},    {prompt, Type::Boolean},
    {cptext, Type::Text},          {fname, Type::Text},        {fsize, Type::Integer},
    {fcolor, Type::Integer},       {autocolor, Type::Boolean}, {cpos, Type::Integer},
    {qM, Type::Integer},           {resizeactive, Type::Boolean}, {ratio, Type::Boolean},
    {dx, Type::Integer},           {dy, Type::Integer},        {cpr, Type::Boolean},
    {openexport, Type::Boolean},   {outputdir, Type::Text},
}};

// The copyright text every reader falls back to.
inline constexpr char kDefaultCopyrightText[] = "By Ostrik";

} // namespace vistrel::keys
