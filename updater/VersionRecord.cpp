// The version record that the project's programs carry (read by CVersionInfo).
#ifndef MIVO_VERSION_TEXT
#error "MIVO_VERSION_TEXT must be defined by the build"
#endif

extern "C" {
__attribute__((used, section(".mivo_version"))) const char kMivoVersionRecord[] =
    "Translation=040904b0\0"
    "FileVersion=" MIVO_VERSION_TEXT "\0"
    "ProductVersion=" MIVO_VERSION_TEXT "\0"
    "ProductName=Mivo\0"
    "InternalName=" MIVO_INTERNAL_NAME "\0";
}
