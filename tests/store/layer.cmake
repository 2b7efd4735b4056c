vt_add_layer_tests(store vt_store)

# The scriptable fake automation object, for other layers' tests as well.
add_library(vt_fake_dispatch STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_dispatch.cpp)
target_link_libraries(vt_fake_dispatch PUBLIC vt_options vt_com)
