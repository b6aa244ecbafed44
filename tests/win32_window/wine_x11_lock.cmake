# The Win32 window tests share one Wine prefix: they run one at a time.
foreach(test IN LISTS win32_dialogs_tests_TESTS)
    set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK wine-prefix-x11)
endforeach()
