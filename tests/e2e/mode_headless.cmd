; text mode asked for by name
quit
