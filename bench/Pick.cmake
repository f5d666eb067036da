# The screen colour pick on X11: one pixel read, and a pointer motion to the
# swatch's repaint. Runs on an X display (scripts/with-x11).
if(UNIX AND NOT APPLE)
  add_executable(pick_bench ${CMAKE_CURRENT_LIST_DIR}/PickBench.cpp)
  target_link_libraries(pick_bench PRIVATE tintwick_window benchmark::benchmark PkgConfig::TINTWICK_XCB)
endif()
