# Configures the probe project for one case (cmake -P, with SOURCE, BINARY, GENERATOR, COMPILER,
# CASE and EXPECTED): with EXPECTED empty the configuration must pass; otherwise it must fail and
# say EXPECTED (compared with every run of white space as one space, since CMake wraps
# messages).
execute_process(
  COMMAND ${CMAKE_COMMAND} --fresh -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${COMPILER} -DPROBE_CASE=${CASE}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " said "${output}")
if(EXPECTED STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the probe of case ${CASE} did not configure:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "the probe of case ${CASE} configured; it should have stopped with: "
                      "${EXPECTED}\n${output}")
endif()
string(FIND "${said}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the probe of case ${CASE} stopped without saying: ${EXPECTED}\n${output}")
endif()
