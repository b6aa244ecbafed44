// A stand-in for quillon.exe in the installer's test: a Windows program that runs and ends.
int main() {
    return 0;
}
