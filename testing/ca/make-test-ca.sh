#!/bin/sh
# Generates, into the folder $1, two unrelated test certificate authorities and for each a
# server certificate for 127.0.0.1 and localhost:
#   ca.pem, server.pem, server.key              the authority the tests trust
#   other-ca.pem, other-server.pem, other-server.key   one they do not
# and, for the hostile peers, three server certificates that must fail:
#   expired-server.pem/.key      signed by the trusted authority, valid only in 2020
#   wronghost-server.pem/.key    signed by the trusted authority, for print.invalid only
#   selfsigned-server.pem/.key   signed by itself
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

make_server() { # ca name [subjectAltName]
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$2.key" -out "$2.csr" -subj "/CN=localhost" 2>/dev/null
    cat > "$2.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=${3:-IP:127.0.0.1,DNS:localhost}
EXT
    openssl x509 -req -in "$2.csr" -CA "$1.pem" -CAkey "$1.key" -set_serial "0x$(openssl rand -hex 8)" \
        -days 825 -extfile "$2.ext" -out "$2.pem" 2>/dev/null
    rm -f "$2.csr" "$2.ext"
}

# A certificate of the trusted authority whose validity ended long ago: `openssl ca` is the
# only tool of OpenSSL 3.0 that takes explicit dates.
make_expired_server() { # ca name
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$2.key" -out "$2.csr" -subj "/CN=localhost" 2>/dev/null
    db=$(mktemp -d "./ca-db.XXXXXX")
    : > "$db/index.txt"
    echo 01 > "$db/serial"
    cat > "$db/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $db/index.txt
new_certs_dir = $db
serial = $db/serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
[server]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
CNF
    openssl ca -batch -notext -config "$db/ca.cnf" -cert "$1.pem" -keyfile "$1.key" \
        -in "$2.csr" -out "$2.pem" -startdate 20200101000000Z -enddate 20210101000000Z \
        -extensions server 2>/dev/null
    rm -rf "$db" "$2.csr"
}

make_selfsigned_server() { # name
    openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$1.key" -out "$1.pem" -days 825 -subj "/CN=localhost" \
        -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
}

make_ca ca "/CN=Velquin Test CA"
make_server ca server
make_ca other-ca "/CN=Unrelated Test CA"
make_server other-ca other-server
make_expired_server ca expired-server
make_server ca wronghost-server DNS:print.invalid
make_selfsigned_server selfsigned-server
chmod 644 ca.pem server.pem other-ca.pem other-server.pem expired-server.pem \
    wronghost-server.pem selfsigned-server.pem
