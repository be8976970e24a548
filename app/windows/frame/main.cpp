// Velquin, the setup app: hands the command line to the application main routine.
#include "AppDelegate.h"

int main(int argc, char** argv) {
    return velquin::applicationMain(argc, argv);
}
