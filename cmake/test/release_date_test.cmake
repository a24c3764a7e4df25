# Checks vexil_rfc2822_date against dates formatted by GNU date, and its
# refusal of malformed and non-existent dates.
# cmake -P release_date_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../release_date.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)

# date | expected (date -u -d DATE '+%a, %d %b %Y %H:%M:%S +0000')
set(valid
  "1970-01-01|Thu, 01 Jan 1970 00:00:00 +0000"
  "2026-01-01|Thu, 01 Jan 2026 00:00:00 +0000"
  "2026-12-17|Thu, 17 Dec 2026 00:00:00 +0000"
  "2026-12-31|Thu, 31 Dec 2026 00:00:00 +0000"
  "2000-02-29|Tue, 29 Feb 2000 00:00:00 +0000"
  "2000-03-01|Wed, 01 Mar 2000 00:00:00 +0000"
  "2024-02-29|Thu, 29 Feb 2024 00:00:00 +0000"
  "2038-01-19|Tue, 19 Jan 2038 00:00:00 +0000"
  "2100-02-28|Sun, 28 Feb 2100 00:00:00 +0000"
  "2100-03-01|Mon, 01 Mar 2100 00:00:00 +0000"
  "2400-12-31|Sun, 31 Dec 2400 00:00:00 +0000")
foreach(case IN LISTS valid)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 date)
  list(GET case 1 expected)
  vexil_rfc2822_date("${date}" actual error)
  if(NOT actual STREQUAL expected OR NOT error STREQUAL "")
    fail("${date}: got '${actual}' (error '${error}'), expected '${expected}'")
  endif()
endforeach()

# Dates that must be refused: the month's last day plus one (2100 is not a
# leap year), month 0 and 13, day 0, before 1970, and not YYYY-MM-DD.
set(invalid 2026-02-29 2100-02-29 2026-04-31 2026-00-10 2026-13-01 2026-12-00 1969-12-31
  2026-2-17 "2026-12-17 " 17.12.2026 "")
foreach(date IN LISTS invalid)
  vexil_rfc2822_date("${date}" actual error)
  if(NOT actual STREQUAL "" OR error STREQUAL "")
    fail("'${date}' was accepted as '${actual}'")
  endif()
endforeach()

# SOURCE_DATE_EPOCH is restored for the rest of the configure run.
set(ENV{SOURCE_DATE_EPOCH} 12345)
vexil_rfc2822_date(2026-12-17 actual error)
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL 12345)
  fail("SOURCE_DATE_EPOCH was left at '$ENV{SOURCE_DATE_EPOCH}'")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} release date case(s) failed")
endif()
