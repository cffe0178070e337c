# Configures the project as a release build with a plain-http service address and with none given;
# both must stop at configure time with the message that asks for the https address.
foreach(address "http://127.0.0.1:8787/api/v1" "")
  set(dir "${WORK_DIR}/release-check")
  file(REMOVE_RECURSE "${dir}")
  if(address STREQUAL "")
    set(args -DKORVEX_DEV_OVERRIDES=OFF)
  else()
    set(args -DKORVEX_DEV_OVERRIDES=OFF "-DKORVEX_API_BASE_URL=${address}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G Ninja ${args}
                          -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${dir}")
  if(result EQUAL 0)
    message(FATAL_ERROR "a release build configured with the service address '${address}'")
  endif()
  if(NOT err MATCHES "needs the service's HTTPS address")
    message(FATAL_ERROR "the release configure failed for another reason:\n${err}")
  endif()
endforeach()
message(STATUS "release builds refuse plain or missing service addresses")
