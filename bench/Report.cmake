# The table scripts/bench prints, fed with results of runs that failed.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME bench_report_test COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/bench_report_test.py
                                        ${TINTWICK_SOURCE_DIR}/scripts/bench-report.py)
