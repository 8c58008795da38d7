// The messages of the TTwirlix setters, as Windows-1251 bytes (the host library shows them as
// they are). In plain words: property X cannot be less than property Y; cannot equal 0; cannot
// be greater than property Y; cannot be nil (empty).
#pragma once

namespace component::messages {

// Свойство WdminCreate не может быть меньше свойства DobwdCreate
inline constexpr char wdmin_create_less[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE WdminCreate \xED\xE5 \xEC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC "
    "\xEC\xE5\xED\xFC\xF8\xE5 \xF1\xE2\xEE\xE9\xF1\xF2\xE2\xE0 DobwdCreate";

// Свойство DobwdCreate не может равняться 0
inline constexpr char dobwd_create_zero[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobwdCreate \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
    "\xF0\xE0\xE2\xED\xFF\xF2\xFC\xF1\xFF 0";

// Свойство DobwdCreate не может быть больше свойства WdminCreate
inline constexpr char dobwd_create_greater[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobwdCreate \xED\xE5 \xEC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC "
    "\xE1\xEE\xEB\xFC\xF8\xE5 \xF1\xE2\xEE\xE9\xF1\xF2\xE2\xE0 WdminCreate";

// Свойство WdminClose не может быть меньше свойства DobwdClose
inline constexpr char wdmin_close_less[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE WdminClose \xED\xE5 \xEC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC "
    "\xEC\xE5\xED\xFC\xF8\xE5 \xF1\xE2\xEE\xE9\xF1\xF2\xE2\xE0 DobwdClose";

// Свойство DobwdClose не может равняться 0
inline constexpr char dobwd_close_zero[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobwdClose \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
    "\xF0\xE0\xE2\xED\xFF\xF2\xFC\xF1\xFF 0";

// Свойство DobwdClose не может быть больше свойства WdminClose
inline constexpr char dobwd_close_greater[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobwdClose \xED\xE5 \xEC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC "
    "\xE1\xEE\xEB\xFC\xF8\xE5 \xF1\xE2\xEE\xE9\xF1\xF2\xE2\xE0 WdminClose";

// Свойство DobygCreate не может равняться 0
inline constexpr char dobyg_create_zero[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobygCreate \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
    "\xF0\xE0\xE2\xED\xFF\xF2\xFC\xF1\xFF 0";

// Свойство DobygClose не может равняться 0
inline constexpr char dobyg_close_zero[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobygClose \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
    "\xF0\xE0\xE2\xED\xFF\xF2\xFC\xF1\xFF 0";

// Свойство FileNamerastr не может быть nil
inline constexpr char file_namerastr_empty[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE FileNamerastr \xED\xE5 \xEC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC "
    "nil";

// Свойство FileNamesize не может быть nil
inline constexpr char file_namesize_empty[] =
    "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE FileNamesize \xED\xE5 \xEC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC "
    "nil";

}  // namespace component::messages
