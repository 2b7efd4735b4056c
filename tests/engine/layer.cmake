vt_add_layer_tests(engine vt_program vt_own_instance_guard vt_msgstore vt_sample_store
                   vt_fake_dispatch)
