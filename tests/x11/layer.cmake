# Window placement, dragging, the desktop's help viewer and the product page that Close opens,
# under a real X server with a window manager. scripts/test runs them (label x11) on an Xvfb
# display of their own with openbox and names it in VT_X11_TEST_DISPLAY; without it they skip.
# One at a time: they share the pointer.
add_executable(tests_x11 ${CMAKE_CURRENT_LIST_DIR}/wizard_placement_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/report_drag_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/x_desktop.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/help_viewer_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/close_page_test.cpp
                         ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_wizard_fixture.cpp)
# The help file as the build compiles it next to the program.
target_compile_definitions(tests_x11 PRIVATE
                           VT_BUILT_HELP_FILE="${CMAKE_BINARY_DIR}/app/Velmora Tessarine.chm")
# The program closed by its user, in a process of its own (close_page_test.cpp).
add_executable(vt_close_child ${CMAKE_CURRENT_LIST_DIR}/child/close_child.cpp)
target_link_libraries(vt_close_child PRIVATE vt_program vt_own_instance_guard)
target_compile_definitions(tests_x11 PRIVATE VT_CLOSE_CHILD="$<TARGET_FILE:vt_close_child>")
add_dependencies(tests_x11 vt_close_child)
target_link_libraries(tests_x11 PRIVATE vt_test_main vt_program vt_own_instance_guard vt_msgstore
                                        vt_sample_store)
gtest_discover_tests(tests_x11 DISCOVERY_TIMEOUT 60 PROPERTIES LABELS x11 RUN_SERIAL TRUE)
