# The table of one benchmark run: every program appends its result lines to
# TABLE (Bench::Report); this starts the file before the first and prints it
# after the last.
#   cmake -DTABLE=file -DSTEP=start|print -P table.cmake
if(STEP STREQUAL "start")
  string(TIMESTAMP now "%Y-%m-%d %H:%M UTC" UTC)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  file(WRITE ${TABLE} "Benchmarks of ${now} on ${cores} cores: each result beside its goal\n")
  file(APPEND ${TABLE} "program            result                                     measured   goal             mark\n")
elseif(STEP STREQUAL "print")
  file(READ ${TABLE} lines)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "\n${lines}")
else()
  message(FATAL_ERROR "STEP must be start or print")
endif()
