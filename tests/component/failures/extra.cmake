# The failure tests play the effects on the effect tests' screen, form and stored picture.
target_sources(test_${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/component/effects/effect_fixture.cpp)
