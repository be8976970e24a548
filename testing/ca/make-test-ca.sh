#!/bin/sh
# Generates, into the folder $1, two unrelated test certificate authorities and for each a
# server certificate for 127.0.0.1 and localhost:
#   ca.pem, server.pem, server.key              the authority the tests trust
#   other-ca.pem, other-server.pem, other-server.key   one they do not
# Keys are made afresh at build time and never leave the build folder.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
umask 077

make_ca() { # name subject
    openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$1.key" -out "$1.pem" -days 3650 -subj "$2" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

make_server() { # ca name
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$2.key" -out "$2.csr" -subj "/CN=localhost" 2>/dev/null
    cat > "$2.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
    openssl x509 -req -in "$2.csr" -CA "$1.pem" -CAkey "$1.key" -set_serial "0x$(openssl rand -hex 8)" \
        -days 825 -extfile "$2.ext" -out "$2.pem" 2>/dev/null
    rm -f "$2.csr" "$2.ext"
}

make_ca ca "/CN=Velquin Test CA"
make_server ca server
make_ca other-ca "/CN=Unrelated Test CA"
make_server other-ca other-server
chmod 644 ca.pem server.pem other-ca.pem other-server.pem
