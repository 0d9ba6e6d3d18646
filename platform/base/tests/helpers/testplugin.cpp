// A small library that the tests load with LoadLibrary.
extern "C" __attribute__((visibility("default"))) int mivo_testplugin_twice_plus_one(int x)
{
    return 2 * x + 1;
}

extern "C" __attribute__((visibility("default"))) const char* mivo_testplugin_name()
{
    return "testplugin";
}
