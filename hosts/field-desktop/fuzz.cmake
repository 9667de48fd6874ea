# Fuzz target of the sample desktop's settings file (built by the `fuzz` preset only).
set(field_desktop_dir ${CMAKE_CURRENT_LIST_DIR})
add_project_fuzzer(settings_store_fuzz
    SOURCES ${field_desktop_dir}/SettingsStore_fuzz.cpp ${field_desktop_dir}/SettingsStore.cpp
            ${PROJECT_SOURCE_DIR}/hosts/common/SafeWrite.cpp ${PROJECT_SOURCE_DIR}/platform/zorvik/ByteForm.cpp
            ${PROJECT_SOURCE_DIR}/platform/zorvik/AString.cpp ${PROJECT_SOURCE_DIR}/platform/zorvik/DebugLog.cpp
    SEEDS ${field_desktop_dir}/fuzz-seeds/settings)
# Fuzz target of the sample desktop's mesh reader.
add_project_fuzzer(ply_mesh_fuzz
    SOURCES ${field_desktop_dir}/PlyMesh_fuzz.cpp ${field_desktop_dir}/PlyMesh.cpp
            ${PROJECT_SOURCE_DIR}/hosts/common/SafeWrite.cpp
    SEEDS ${field_desktop_dir}/fuzz-seeds/ply)
