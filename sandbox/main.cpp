#include <QCoreApplication>

// The sandbox school service; its routes and seed data are filled in by the sandbox work.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
