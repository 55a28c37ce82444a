# The deployment under deploy/: its files checked by the tools that read them, and HAProxy
# on its configuration before two score instances on one PostgreSQL database.
set(deploy_tests ${CMAKE_CURRENT_LIST_DIR})
set(score_tests ${CMAKE_SOURCE_DIR}/tests/server/score)

zarvel_test(test_deploy
  SOURCES ${deploy_tests}/DeployFilesTest.cpp ${deploy_tests}/LoadBalancerTest.cpp
    ${deploy_tests}/HaproxyProcess.cpp ${deploy_tests}/LoopbackHttp.cpp
    ${deploy_tests}/ProgramRun.cpp
    ${score_tests}/PostgresCluster.cpp ${score_tests}/ServiceFixture.cpp
  LIBS zarvel_scorepost zarvel_score_test_client PostgreSQL::PostgreSQL)
target_include_directories(test_deploy PRIVATE ${deploy_tests} ${score_tests})
target_compile_definitions(test_deploy PRIVATE ZARVEL_DEPLOY_DIR="${CMAKE_SOURCE_DIR}/deploy")
