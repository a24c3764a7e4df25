# vexil_rfc2822_date(DATE OUT ERROR): sets OUT to DATE (YYYY-MM-DD, from
# 1970 on) in the RFC 2822 form of a Debian changelog, midnight UTC:
# "Thu, 17 Dec 2026 00:00:00 +0000". On a date that is malformed or does
# not exist, OUT is empty and ERROR says why.
#
# CMake has no date parser, so the day count is computed here and formatted
# by string(TIMESTAMP), which reads SOURCE_DATE_EPOCH; formatting the count
# back as YYYY-MM-DD catches a day that does not exist (2026-02-30).
function(vexil_rfc2822_date date out error)
  set(${out} "" PARENT_SCOPE)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(${error} "'${date}' is not YYYY-MM-DD" PARENT_SCOPE)
    return()
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  if(year LESS 1970 OR month LESS 1 OR month GREATER 12 OR day LESS 1)
    set(${error} "'${date}' is not a date from 1970 on" PARENT_SCOPE)
    return()
  endif()
  # Days since 1970-01-01 of a Gregorian date, counting years from March so
  # that the leap day ends the year.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR month_from_march "(${month} + 9) % 12")
  math(EXPR era_year "${year} % 400")
  math(EXPR days "(${year} / 400) * 146097 + ${era_year} * 365 + ${era_year} / 4 - ${era_year} / 100
    + (153 * ${month_from_march} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR epoch "${days} * 86400")

  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP rfc2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(TIMESTAMP round_trip "%Y-%m-%d" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
  if(NOT round_trip STREQUAL date)
    set(${error} "'${date}' is not a date (it came out as ${round_trip})" PARENT_SCOPE)
    return()
  endif()
  set(${out} "${rfc2822}" PARENT_SCOPE)
  set(${error} "" PARENT_SCOPE)
endfunction()
