# Every target of the project compiles with these warnings; none may be left.
add_compile_options(-Wall -Wextra)
