vt_add_layer_tests(com vt_com)
